#pragma once

#include "model/model.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// Helpers for the two XML files the program writes by hand (the project file
// and the published file), so that both escape the same way and both refuse
// text that XML 1.0 cannot carry instead of writing a file nobody can read.
// Both files are UTF-8: everything here appends UTF-8 bytes.

// Appends `value` escaped for a double-quoted attribute: & < > " and the three
// white-space controls (as character references, so that a reader's
// attribute-value normalisation gives them back unchanged).
void appendXmlAttribute(QByteArray& out, const QString& value);

// Appends `text` escaped as character data: & < > and CR (which a reader
// would otherwise turn into LF).
void appendXmlText(QByteArray& out, const QString& text);

// True when every character of `text` may appear in an XML 1.0 document.
bool isXmlSafe(const QString& text);

// Throws FrameloError naming `text` when it holds a character that XML 1.0
// cannot carry (a control character, a lone surrogate, U+FFFE or U+FFFF).
void requireXmlSafe(const QString& text);

// How both files write a flag: "-1" for true, "0" for false.
QByteArrayView xmlBoolean(bool value);

// Appends `value` in decimal.
void appendNumber(QByteArray& out, int64_t value);

// Appends the opening of an animation's ANIM element, both files' layout:
// `  <ANIM loop="." name="." speed="." exclude="." stoponframe="N"`, the tag
// left open. The files count the stop frame differently, so the caller gives
// it. The caller has checked the name with requireXmlSafe, before writing
// anything.
void appendAnimStart(QByteArray& out, const QString& name, const Animation& anim, int stopOnFrame);

// `    <FRAME XFLIP="." YFLIP=".">`, the longest of them 34 bytes.
QByteArrayView frameStartTag(const Frame& frame);
QByteArrayView frameStartTag(bool flipX, bool flipY);
// Appends frameStartTag(frame).
void appendFrameStart(QByteArray& out, const Frame& frame);
