#pragma once

#include <QByteArray>

// Structure checks run before property-list bytes are handed to libplist.
//
// libplist's readers are lenient (its XML reader accepts a dictionary key with
// no value, two keys in a row or invalid base64) and its binary reader stops the
// whole process on an internal assertion for some damaged files (a dictionary key
// holding a NUL byte). A damaged preferences file must be refused whole, never
// half read and never fatal, so the bytes are checked first and libplist only
// ever sees property lists whose structure is sound.
namespace VEPropertyListCheck {

// Deeper nesting than this is refused (it is not a settings file, and it keeps
// the recursive readers' stack use bounded).
inline constexpr int kMaxDepth = 256;
// More values than this (counting shared binary objects once per use) are
// refused: a small binary file can otherwise expand to billions of nodes.
inline constexpr quint64 kMaxValues = 4'000'000;

// An XML property list: well-formed XML whose root is <plist> holding exactly
// one value; dictionaries alternate <key> and a value; scalars hold text only and
// their text parses (integers, reals, ISO 8601 dates, base64 data); no entity
// declarations.
bool isSoundXml(const QByteArray& bytes);

// A binary property list ("bplist00"): a sound trailer and offset table, every
// reachable object inside the object area with its whole length, references in
// range and without cycles, dictionary keys that are strings without NUL
// characters, and valid string encodings.
bool isSoundBinary(const QByteArray& bytes);

} // namespace VEPropertyListCheck
