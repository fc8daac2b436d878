/*
 * Turns an ErrorCode into the spelling of its enumerator, as a string literal that the caller must
 * not free.
 */
#include "core/error.hpp"

namespace backend {

const char* errorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::NotFound:
            return "NotFound";
        case ErrorCode::NoPermission:
            return "NoPermission";
        case ErrorCode::NoSpace:
            return "NoSpace";
        case ErrorCode::Busy:
            return "Busy";
        case ErrorCode::NotAPicture:
            return "NotAPicture";
        case ErrorCode::Damaged:
            return "Damaged";
        case ErrorCode::NotAChart:
            return "NotAChart";
        case ErrorCode::TooLarge:
            return "TooLarge";
        case ErrorCode::Cancelled:
            return "Cancelled";
        case ErrorCode::BadArgument:
            return "BadArgument";
        // Shares the return after the switch with a value outside the enumeration; without a
        // default label, compilers can warn when a new enumerator has no case.
        case ErrorCode::Failed:
            break;
    }
    return "Failed";
}

}  // namespace backend
