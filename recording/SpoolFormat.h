#pragma once
// The layout of a journal file (Spool.h says what it is for).
//
// A journal is a sequence of frames and nothing else, little-endian:
//
//   offset  size  field
//        0     4  magic "SNJ" 0x01 (the 0x01 is the layout's version)
//        4     1  type: 1 an entry, 2 the progress of a replay
//        5     1  flags of an entry: 1 "may be in the log already" (its writer lost the link
//                 after the log may have taken it), else zero
//        6     2  zero
//        8     4  length of the payload
//       12     4  CRC-32 (IEEE 802.3, as zlib's) of the payload
//       16     4  CRC-32 of the 16 bytes above
//       20     n  payload
//
// An entry's payload is a QDataStream (version Qt_6_0, big-endian as QDataStream writes): a
// quint8 version of the fields (1), a quint8 kind (1 registration, 2 occurrence, 3 statement
// record, 4 payload record, 5 closing), then the fields of Spool.h in their order (a LocalTime
// as qint64 UTC milliseconds and qint32 offset seconds, an optional occurrence as a bool before
// its fields). A progress payload: qint64 "entries ending at or before this offset are written",
// quint32 count, then count pairs of qint32 (provisional run, real run).
//
// Frames are only ever appended. A reader walks them by their headers: a frame whose header
// checks but whose bytes do not all exist yet is the end (cut short, or being written); bytes
// whose header does not check are skipped up to the next header that does.
//
// Plain functions, any thread.

#include "SharedFile.h"
#include "Spool.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

namespace Sentinela::Spool::Format {

inline constexpr int kHeaderSize = 20;
inline constexpr quint32 kMaxPayload = 1u << 30;

enum class FrameType : quint8 { Entry = 1, Progress = 2 };

quint32 crc32(const char* data, qsizetype size, quint32 crc = 0) noexcept;

// A whole frame. entryFrame throws Error for an entry whose payload passes kMaxPayload.
QByteArray entryFrame(const Entry& entry, bool mayBeInLog = false);
QByteArray progressFrame(qint64 consumedUpTo, const QList<QPair<qint32, qint32>>& settledRuns);

struct Header {
    FrameType type = FrameType::Entry;
    quint32 length = 0;
    quint32 payloadCrc = 0;
    bool mayBeInLog = false;
};
// The header in kHeaderSize bytes, when it checks.
std::optional<Header> parseHeader(const char* bytes) noexcept;
// Whether the bytes begin with a frame's magic (a journal begins with one).
bool startsWithMagic(const char* bytes, qsizetype size) noexcept;

enum class Decoded { Ok, Damaged, Unknown };
// Unknown: a version of the fields this build does not know (written by a newer one).
Decoded decodeEntry(const QByteArray& payload, Entry* entry, QString* reason);

struct Progress {
    qint64 consumedUpTo = 0;
    QList<QPair<qint32, qint32>> settledRuns;
};
std::optional<Progress> decodeProgress(const QByteArray& payload);

struct Frame {
    qint64 offset = 0;
    Header header;
    qint64 end() const noexcept { return offset + kHeaderSize + qint64(header.length); }
};

struct Walk {
    qint64 wholeEnd = 0;      // where the whole frames end: the start of what is cut short, or size
    qint64 skippedBytes = 0;  // bytes between frames that were no frame
    bool ok = true;           // false: the file could not be read (file.lastError())
};
// Walks the frames that lie whole in [from, size), calling `each` for each; `each` returns false
// to stop (wholeEnd is then the end of that frame).
Walk walk(Platform::SharedFile& file, qint64 from, qint64 size, const std::function<bool(const Frame&)>& each);

// Reads a frame's payload; false when it cannot be read or its CRC does not check.
bool readPayload(Platform::SharedFile& file, const Frame& frame, QByteArray* payload);

}  // namespace Sentinela::Spool::Format
