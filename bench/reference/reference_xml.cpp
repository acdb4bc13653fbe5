// reference_xml parse FILE: parses the file with pugixml and prints the
//   milliseconds it took (reading the file included, the program's start not).
// reference_xml roundtrip FILE OUT: parses the file and saves the document to
//   OUT, as a whole program to be timed from outside.
// reference_xml durable FILE OUT: the same, saved as a careful program saves:
//   into a new file beside OUT, on the disk (fdatasync) before it is renamed
//   over OUT, so that a crash leaves the old file or the new one whole.
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char* argv[]) {
    const bool parse = argc == 3 && std::strcmp(argv[1], "parse") == 0;
    const bool roundtrip = argc == 4 && std::strcmp(argv[1], "roundtrip") == 0;
    const bool durable = argc == 4 && std::strcmp(argv[1], "durable") == 0;
    if (!parse && !roundtrip && !durable) {
        std::fputs("Usage: reference_xml parse FILE | roundtrip FILE OUT | durable FILE OUT\n",
                   stderr);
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
    if (durable) {
        const std::string temporary = std::string(argv[3]) + ".new";
        FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out)
            return 1;
        pugi::xml_writer_file writer(out);
        document.save(writer, "  ");
        const bool written = std::fflush(out) == 0 && ::fdatasync(fileno(out)) == 0;
        return std::fclose(out) == 0 && written && std::rename(temporary.c_str(), argv[3]) == 0 ? 0
                                                                                                : 1;
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", took.count());
    return 0;
}
