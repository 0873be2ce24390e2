#pragma once
// The movie control's type library, declared as a thin COM-like layer of our own: class
// and interface ids, result codes, reference counting, a dispatch entry point that reaches
// members by number, and the control's interfaces.
//
// The rules are COM's, kept small:
// - QueryInterface hands out an interface with one reference already added; whoever got it
//   calls Release exactly once when done.
// - A hosted control is a widget: its lifetime is its parent's, so the count tells who
//   still uses an interface but reaching zero deletes nothing.
// - Failures come back as HResult codes; a caller that cannot go on turns one into an
//   Exception with describe().
// - Strings are wide (UTF-16), as the control's clients have always passed them.

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace amovie {

// A 128-bit class or interface id, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    // The braced, upper-case form the control registry knows classes by.
    QString toString() const;
};

namespace detail {
consteval unsigned hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    throw "not a hexadecimal digit"; // a compile-time error: ids are written in the source
}
consteval std::uint32_t hexValue(std::string_view text, std::size_t at, std::size_t digits) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i)
        value = value << 4 | hexDigit(text[at + i]);
    return value;
}
} // namespace detail

// An id from its braced text, checked while compiling.
consteval Guid guid(std::string_view text) {
    if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-' || text[37] != '}')
        throw "a GUID is written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    Guid id;
    id.data1 = detail::hexValue(text, 1, 8);
    id.data2 = static_cast<std::uint16_t>(detail::hexValue(text, 10, 4));
    id.data3 = static_cast<std::uint16_t>(detail::hexValue(text, 15, 4));
    id.data4[0] = static_cast<std::uint8_t>(detail::hexValue(text, 20, 2));
    id.data4[1] = static_cast<std::uint8_t>(detail::hexValue(text, 22, 2));
    for (std::size_t i = 0; i < 6; ++i)
        id.data4[2 + i] = static_cast<std::uint8_t>(detail::hexValue(text, 25 + 2 * i, 2));
    return id;
}

// Result codes: negative is failure.
using HResult = std::int32_t;
inline constexpr HResult kOk = 0;
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult kInvalidPointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003u);
inline constexpr HResult kTypeMismatch = static_cast<HResult>(0x80020005u);

constexpr bool succeeded(HResult result) {
    return result >= 0;
}
// A sentence for a failure code ("Interface not supported", "Member not found", ...).
QString describe(HResult result);

using WideString = std::u16string;
// What a dispatched member takes or gives: nothing, or one simple value.
using Variant = std::variant<std::monostate, bool, std::int32_t, double, WideString>;
using DispId = std::int32_t;
enum class InvokeKind { Method, PropertyGet, PropertyPut };

inline constexpr Guid IID_IUnknown = guid("{00000000-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IDispatch = guid("{00020400-0000-0000-C000-000000000046}");

class IUnknown {
public:
    // On success `object` holds the interface with one reference added for the caller; on
    // failure it is null.
    virtual HResult QueryInterface(const Guid& iid, void** object) = 0;
    // Both return the count after the change.
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default; // never deleted through an interface: the widget tree owns it
};

class IDispatch : public IUnknown {
public:
    // Reaches member `id`: calls a method, reads a property into `value`, or writes `value`
    // to it. kMemberNotFound for an id or kind the object does not have, kTypeMismatch for
    // a value of the wrong type.
    virtual HResult Invoke(DispId id, InvokeKind kind, Variant& value) = 0;

protected:
    ~IDispatch() = default;
};

// The movie control.
inline constexpr Guid CLASS_ActiveMovie = guid("{05589FA1-C356-11CE-BF01-00AA0055595A}");

// The control's default interface.
inline constexpr Guid IID_IActiveMovie = guid("{05589FA2-C356-11CE-BF01-00AA0055595A}");
inline constexpr DispId kFileNameDispId = 11;

class IActiveMovie : public IDispatch {
public:
    virtual HResult AboutBox() = 0;
    virtual HResult Run() = 0;
    virtual HResult Pause() = 0;
    virtual HResult Stop() = 0;
    // The FileName property (dispatch id kFileNameDispId).
    virtual HResult get_FileName(WideString& value) = 0;
    virtual HResult put_FileName(const WideString& value) = 0;

protected:
    ~IActiveMovie() = default;
};

// The control's event interface: what a container could be told. Our window attaches no
// handler, so the control keeps no list of listeners and raises none of these.
inline constexpr Guid DIID_DActiveMovieEvents = guid("{B6CD6553-E9CB-11D0-821F-00A0C91F9CA0}");

enum class MovieState : std::int32_t { Stopped = 0, Paused = 1, Running = 2 };

enum class MovieEvent : DispId {
    StateChange = 1,
    PositionChange,
    Timer,
    OpenComplete,
    Error,
    DisplayModeChange,
    ReadyStateChange,
    ScriptCommand,
};

class DActiveMovieEvents : public IDispatch {
public:
    virtual void StateChange(MovieState oldState, MovieState newState) = 0;
    virtual void PositionChange(double oldSeconds, double newSeconds) = 0;
    virtual void Timer() = 0;
    virtual void OpenComplete() = 0;
    virtual void Error(std::int16_t code, const WideString& source, const WideString& description,
                       bool& cancelDisplay) = 0;
    virtual void DisplayModeChange() = 0;
    virtual void ReadyStateChange(std::int32_t readyState) = 0;
    virtual void ScriptCommand(const WideString& type, const WideString& text) = 0;

protected:
    ~DActiveMovieEvents() = default;
};

} // namespace amovie
