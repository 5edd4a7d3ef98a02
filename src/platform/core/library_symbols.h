#pragma once

#include <QLibrary>

namespace vellaro {

// Points function at the library's symbol name; false when the library does not have it.
template <typename Function>
bool ResolveSymbol(QLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

} // namespace vellaro
