/*
 * Turns entries and replay progress into checksummed frames, and finds and decodes them again in a
 * file that may be cut short or damaged. Writing starts from a blank header: the payload is
 * streamed in behind it, and seal fills the header in last, because it needs the payload's length
 * and CRC. Reading goes the other way: walk hands over frames by their headers alone, readPayload
 * then fetches and checks the bytes, and decodeEntry or decodeProgress takes them apart. The only
 * shared data is constant, so calls on different files do not touch each other.
 */
#include "SpoolFormat.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <array>
#include <cstring>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Spool::Format)
};

}  // namespace

namespace Sentinela::Spool::Format {

namespace {

constexpr char kMagic[4] = {'S', 'N', 'J', '\x01'};
constexpr quint8 kFieldsVersion = 1;
// Fixed for writers and readers alike, so that a newer Qt does not change how strings and lists
// are laid out in existing journals.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// Slicing by eight: eight bytes a step, a table per byte position.
using CrcTables = std::array<std::array<quint32, 256>, 8>;
// Table 0 is the usual one-byte table; table t gives the effect of a byte followed by t zero
// bytes. For i = 0x80, seven shifts bring c to 1 and the eighth step yields 0xEDB88320.
constexpr CrcTables makeCrcTables()
{
    CrcTables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        tables[0][i] = c;
    }
    // A separate loop, because a step may look up any index of table 0, which must be complete by
    // then.
    for (quint32 i = 0; i < 256; ++i)
        for (int t = 1; t < 8; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    return tables;
}
constexpr CrcTables kCrc = makeCrcTables();

// These numbers are stored in journals: a new kind takes a new number, and existing ones keep
// theirs.
enum class Kind : quint8 { Registration = 1, Occurrence = 2, StatementRecord = 3, PayloadRecord = 4, Closing = 5 };

void put(QDataStream& s, const LocalTime& t)
{
    // The casts pin the stored widths to 8 and 4 bytes, whatever the member types are.
    s << qint64(t.utcMsecs) << qint32(t.offsetSeconds);
}

void get(QDataStream& s, LocalTime& t)
{
    qint64 utc = 0;
    qint32 offset = 0;
    s >> utc >> offset;
    t.utcMsecs = utc;
    t.offsetSeconds = offset;
}

void put(QDataStream& s, const Occurrence& o)
{
    s << o.run << o.sequencia;
    put(s, o.execucao);
    s << o.descricao << o.tipo << o.entradaSaida << o.detalhado;
}

void get(QDataStream& s, Occurrence& o)
{
    s >> o.run >> o.sequencia;
    get(s, o.execucao);
    s >> o.descricao >> o.tipo >> o.entradaSaida >> o.detalhado;
}

void put(QDataStream& s, const std::optional<Occurrence>& o)
{
    s << o.has_value();
    if (o)
        put(s, *o);
}

void get(QDataStream& s, std::optional<Occurrence>& o)
{
    bool present = false;
    s >> present;
    // An absent occurrence must leave the optional empty even if the caller's held one before.
    o.reset();
    if (present)
        get(s, o.emplace());
}

// The order of the fields here is the format: decodeEntry must read them in the same order, and a
// change to them calls for another kFieldsVersion. Closing is the last branch, so a new
// alternative of Entry needs its own branch before it.
void putEntry(QDataStream& s, const Entry& entry)
{
    s << kFieldsVersion;
    std::visit(
        [&s](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Registration>) {
                s << quint8(Kind::Registration) << e.provisionalRun << e.modulo << e.configuracao << e.descricao;
                put(s, e.inicio);
            } else if constexpr (std::is_same_v<T, Occurrence>) {
                s << quint8(Kind::Occurrence);
                put(s, e);
            } else if constexpr (std::is_same_v<T, StatementRecord>) {
                s << quint8(Kind::StatementRecord) << e.run << e.sequencia;
                put(s, e.occurrence);
                s << e.descricao << e.pieces;
                put(s, e.data);
            } else if constexpr (std::is_same_v<T, PayloadRecord>) {
                s << quint8(Kind::PayloadRecord) << e.run << e.sequencia;
                put(s, e.occurrence);
                s << e.descricao << e.xml;
                put(s, e.data);
            } else {
                s << quint8(Kind::Closing) << e.run << e.status;
                put(s, e.fim);
            }
        },
        entry);
}

void putLittle(char* at, quint32 value)
{
    qToLittleEndian(value, at);
}

// Fills in the header of a frame whose payload follows its first kHeaderSize bytes.
constexpr quint8 kMayBeInLog = 1;  // the entry flag of a frame header

// The frame must already hold its payload behind kHeaderSize bytes; a 120-byte frame gets length
// 100.
void seal(QByteArray& frame, FrameType type, quint8 flags = 0)
{
    char* h = frame.data();
    const qsizetype length = frame.size() - kHeaderSize;
    std::memcpy(h, kMagic, 4);
    h[4] = char(type);
    h[5] = char(flags);
    h[6] = h[7] = 0;
    putLittle(h + 8, quint32(length));
    putLittle(h + 12, crc32(h + kHeaderSize, length));
    // Comes last, as it covers the 16 bytes before it. It lets a reader check the length without
    // reading the payload.
    putLittle(h + 16, crc32(h, 16));
}

// The offset of the next header that checks in [from, size), -1 when there is none whole.
qint64 nextHeader(Platform::SharedFile& file, qint64 from, qint64 size, bool* ok)
{
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray buffer;
    for (qint64 start = from; start + kHeaderSize <= size; start += kChunk) {
        // Each read runs 19 bytes into the next chunk so that a header across the boundary is
        // found. A full read of 65555 bytes tests starts 0 to 65535, and the next chunk begins at
        // 65536, so no start is missed or tested twice.
        const qint64 want = std::min(kChunk + kHeaderSize - 1, size - start);
        buffer.resize(want);
        const qint64 got = file.read(start, buffer.data(), want);
        if (got < 0) {
            *ok = false;
            return -1;
        }
        for (qint64 i = 0; i + kHeaderSize <= got; ++i) {
            // The magic may also occur inside texts or damaged bytes, so parseHeader, with its
            // CRC, decides; the first-byte test just spares most of the calls.
            if (buffer.at(i) == kMagic[0] && std::memcmp(buffer.constData() + i, kMagic, 4) == 0 &&
                parseHeader(buffer.constData() + i))
                return start + i;
        }
        if (got < want)
            break;
    }
    return -1;
}

}  // namespace

// Inverting on entry and exit lets a caller continue a checksum by passing the previous result as
// crc; with size 0 it comes back unchanged. For "123456789" the loop takes eight bytes, the tail
// takes the '9', and the result is 0xCBF43926.
quint32 crc32(const char* data, qsizetype size, quint32 crc) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    crc = ~crc;
    while (size >= 8) {
        // Built byte by byte, so the result is the same on any byte order and data needs no
        // alignment.
        const quint32 low = crc ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        // The earliest byte has seven after it, hence table 7; the last has none, hence table 0.
        crc = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^ kCrc[4][low >> 24] ^
              kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
        p += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = kCrc[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray entryFrame(const Entry& entry, bool mayBeInLog)
{
    QByteArray frame(kHeaderSize, '\0');
    {
        // The stream writes straight into frame; the block ends it before the frame is measured
        // and sealed.
        QDataStream s(&frame, QIODevice::WriteOnly);
        s.setVersion(kStreamVersion);
        s.device()->seek(kHeaderSize);
        putEntry(s, entry);
        if (s.status() != QDataStream::Ok)
            throw Error(Texto::tr("Não foi possível preparar o registro para o diário local."));
    }
    // Must precede seal, which narrows the length to 32 bits; parseHeader would also refuse such a
    // frame when reading.
    if (frame.size() - kHeaderSize > qsizetype(kMaxPayload))
        throw Error(Texto::tr("O registro tem %1 bytes, mais do que o diário local aceita (1 GiB).")
                        .arg(frame.size() - kHeaderSize));
    seal(frame, FrameType::Entry, mayBeInLog ? kMayBeInLog : 0);
    return frame;
}

QByteArray progressFrame(qint64 consumedUpTo, const QList<QPair<qint32, qint32>>& settledRuns)
{
    QByteArray frame(kHeaderSize, '\0');
    {
        QDataStream s(&frame, QIODevice::WriteOnly);
        s.setVersion(kStreamVersion);
        s.device()->seek(kHeaderSize);
        // The count is cast to a fixed 4 bytes, so the payload is 12 bytes plus 8 per pair, which
        // decodeProgress relies on.
        s << consumedUpTo << quint32(settledRuns.size());
        for (const auto& [provisional, real] : settledRuns)
            s << provisional << real;
    }
    seal(frame, FrameType::Progress);
    return frame;
}

// The caller must supply kHeaderSize readable bytes. Nothing is said about the payload, which may
// be damaged or not all there.
std::optional<Header> parseHeader(const char* bytes) noexcept
{
    if (std::memcmp(bytes, kMagic, 4) != 0 || bytes[6] != 0 || bytes[7] != 0)
        return std::nullopt;
    const auto type = quint8(bytes[4]);
    const auto flags = quint8(bytes[5]);
    if (type != quint8(FrameType::Entry) && type != quint8(FrameType::Progress))
        return std::nullopt;
    // An unknown flag bit, or any flag on a progress frame, makes the header invalid, so walk
    // skips it as bytes that are no frame.
    if ((flags & ~kMayBeInLog) != 0 || (type != quint8(FrameType::Entry) && flags != 0))
        return std::nullopt;
    if (qFromLittleEndian<quint32>(bytes + 16) != crc32(bytes, 16))
        return std::nullopt;
    Header header;
    header.type = FrameType(type);
    header.length = qFromLittleEndian<quint32>(bytes + 8);
    header.payloadCrc = qFromLittleEndian<quint32>(bytes + 12);
    header.mayBeInLog = (flags & kMayBeInLog) != 0;
    // Bounds what readPayload will allocate.
    if (header.length > kMaxPayload)
        return std::nullopt;
    return header;
}

bool startsWithMagic(const char* bytes, qsizetype size) noexcept
{
    return size >= 4 && std::memcmp(bytes, kMagic, 4) == 0;
}

// Use *entry only after Ok: Damaged may leave it holding partly read fields. Unknown leaves it
// untouched.
Decoded decodeEntry(const QByteArray& payload, Entry* entry, QString* reason)
{
    QDataStream s(payload);
    s.setVersion(kStreamVersion);
    quint8 version = 0;
    quint8 kind = 0;
    s >> version >> kind;
    // Tested before the kind, since another version may lay out everything after it differently. A
    // payload too short for both bytes fails the status test and ends up as Damaged, not Unknown.
    if (s.status() == QDataStream::Ok && version != kFieldsVersion) {
        *reason = Texto::tr("registro de uma versão mais nova do Sentinela (campos na versão %1)").arg(version);
        return Decoded::Unknown;
    }
    switch (Kind(kind)) {
    case Kind::Registration: {
        Registration e;
        s >> e.provisionalRun >> e.modulo >> e.configuracao >> e.descricao;
        get(s, e.inicio);
        *entry = std::move(e);
        break;
    }
    case Kind::Occurrence: {
        Occurrence e;
        get(s, e);
        *entry = std::move(e);
        break;
    }
    case Kind::StatementRecord: {
        StatementRecord e;
        s >> e.run >> e.sequencia;
        get(s, e.occurrence);
        s >> e.descricao >> e.pieces;
        get(s, e.data);
        *entry = std::move(e);
        break;
    }
    case Kind::PayloadRecord: {
        PayloadRecord e;
        s >> e.run >> e.sequencia;
        get(s, e.occurrence);
        s >> e.descricao >> e.xml;
        get(s, e.data);
        *entry = std::move(e);
        break;
    }
    case Kind::Closing: {
        Closing e;
        s >> e.run >> e.status;
        get(s, e.fim);
        *entry = std::move(e);
        break;
    }
    default:
        if (s.status() == QDataStream::Ok) {
            *reason = Texto::tr("tipo de registro desconhecido (%1)").arg(kind);
            return Decoded::Unknown;
        }
    }
    // Leftover bytes count as damage too: the fields read did not account for the whole payload.
    if (s.status() != QDataStream::Ok || !s.atEnd()) {
        *reason = Texto::tr("registro ilegível");
        return Decoded::Damaged;
    }
    return Decoded::Ok;
}

std::optional<Progress> decodeProgress(const QByteArray& payload)
{
    QDataStream s(payload);
    s.setVersion(kStreamVersion);
    Progress progress;
    quint32 count = 0;
    s >> progress.consumedUpTo >> count;
    // Checked before the loop, so a wrong count cannot drive it; the product is 64-bit and cannot
    // overflow. Two pairs need 28 bytes: 2 * 8 = 28 - 12.
    if (s.status() != QDataStream::Ok || qint64(count) * 8 != payload.size() - 12)
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        qint32 provisional = 0;
        qint32 real = 0;
        s >> provisional >> real;
        progress.settledRuns.append({provisional, real});
    }
    if (s.status() != QDataStream::Ok)
        return std::nullopt;
    return progress;
}

// Stops at the first frame that does not fit in size, but steps over damage when a valid header
// follows. Check ok before relying on wholeEnd: after a read failure it only tells how far the
// walk got.
Walk walk(Platform::SharedFile& file, qint64 from, qint64 size, const std::function<bool(const Frame&)>& each)
{
    Walk result;
    qint64 at = from;
    char bytes[kHeaderSize];
    while (size - at >= kHeaderSize) {
        const qint64 got = file.read(at, bytes, kHeaderSize);
        if (got < 0) {
            result.ok = false;
            break;
        }
        if (got < kHeaderSize)
            break;  // shrank meanwhile: what is left is cut short
        if (const auto header = parseHeader(bytes)) {
            const Frame frame{at, *header};
            // With size 1000, a frame at 900 of length 200 would end at 1120, so wholeEnd stays
            // 900.
            if (frame.end() > size)
                break;  // cut short, or still being written
            if (!each(frame)) {
                result.wholeEnd = frame.end();
                return result;
            }
            at = frame.end();
            continue;
        }
        // Starts one byte on, as the header at this offset has just failed.
        const qint64 next = nextHeader(file, at + 1, size, &result.ok);
        // Also reached when the search could not read, with ok then false. Damage running to the
        // end is not added to skippedBytes; wholeEnd stays at its start.
        if (next < 0)
            break;  // nothing whole after it
        result.skippedBytes += next - at;
        at = next;
    }
    result.wholeEnd = at;
    return result;
}

// On false, *payload may hold partial or damaged bytes and must not be decoded.
bool readPayload(Platform::SharedFile& file, const Frame& frame, QByteArray* payload)
{
    payload->resize(qsizetype(frame.header.length));
    if (file.read(frame.offset + kHeaderSize, payload->data(), payload->size()) != payload->size())
        return false;
    return crc32(payload->constData(), payload->size()) == frame.header.payloadCrc;
}

}  // namespace Sentinela::Spool::Format
