// reference_xml parse FILE: parses the file with pugixml and prints the
//   milliseconds it took (reading the file included, the program's start not).
// reference_xml roundtrip FILE OUT: parses the file and saves the document to
//   OUT, as a whole program to be timed from outside.
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    const bool parse = argc == 3 && std::strcmp(argv[1], "parse") == 0;
    const bool roundtrip = argc == 4 && std::strcmp(argv[1], "roundtrip") == 0;
    if (!parse && !roundtrip) {
        std::fputs("Usage: reference_xml parse FILE | roundtrip FILE OUT\n", stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(argv[2]);
    if (!result) {
        std::fprintf(stderr, "reference_xml: %s\n", result.description());
        return 1;
    }
    if (roundtrip)
        return document.save_file(argv[3], "  ") ? 0 : 1;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", took.count());
    return 0;
}
