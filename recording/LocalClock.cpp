#include "LocalClock.h"

#include <QDateTime>

#include <limits>

namespace Sentinela {

namespace {

constexpr qint64 kMsecsPerHour = 3600000;

int offsetAt(qint64 utcMsecs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::LocalTime).offsetFromUtc();
}

}  // namespace

Db::LocalTime localNow()
{
    struct Hour {
        qint64 index = std::numeric_limits<qint64>::min();
        int offset = 0;
        bool steady = false;  // the same offset at both ends of the hour
    };
    thread_local Hour hour;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    const qint64 index = utc >= 0 ? utc / kMsecsPerHour : (utc - kMsecsPerHour + 1) / kMsecsPerHour;
    if (index != hour.index) {
        const int atStart = offsetAt(index * kMsecsPerHour);
        const int atEnd = offsetAt(index * kMsecsPerHour + kMsecsPerHour - 1);
        hour = {index, atStart, atStart == atEnd};
    }
    return {utc, hour.steady ? hour.offset : offsetAt(utc)};
}

}  // namespace Sentinela
