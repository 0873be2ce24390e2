/*
 * Turns ids and failure codes into text: toString writes a Guid braced, dash-separated and
 * upper-case, each field zero-padded to its full width (data2 of 0xA gives "000A"), and describe
 * gives each known code its sentence, any other code "Unspecified error".
 */
#include "AMovie_TLB.h"

namespace amovie {

QString Guid::toString() const {
    const auto hex = [](unsigned value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    QString text = QLatin1Char('{') + hex(data1, 8) + QLatin1Char('-') + hex(data2, 4) +
                   QLatin1Char('-') + hex(data3, 4) + QLatin1Char('-');
    for (std::size_t i = 0; i < data4.size(); ++i) {
        // The first two bytes of data4 make the fourth group and the other six the fifth, so the
        // dash goes in before byte 2.
        if (i == 2)
            text += QLatin1Char('-');
        text += hex(data4[i], 2);
    }
    return text + QLatin1Char('}');
}

QString describe(HResult result) {
    switch (result) {
    case kOk:
        return QStringLiteral("The operation completed successfully");
    case kNoInterface:
        return QStringLiteral("Interface not supported");
    case kInvalidPointer:
        return QStringLiteral("Invalid pointer");
    case kMemberNotFound:
        return QStringLiteral("Member not found");
    case kTypeMismatch:
        return QStringLiteral("Type mismatch");
    default:
        return QStringLiteral("Unspecified error");
    }
}

} // namespace amovie
