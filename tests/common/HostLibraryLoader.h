#pragma once
// The library loaded the way a host program loads it: dlopen of the built libSentinela and its
// exports resolved by name, each into a pointer of the export's own type (decltype(&::Export)).
// For the test programs that behave like hosts (tests/recording/HostLibrary.h, the application-
// server link's test). Once loaded, the library stays loaded for the rest of the process, as a
// host keeps it: the loader never unloads it (what the library does at unload belongs to exit).
//
// Thread: load before the threads that call the exports start; resolved pointers may then be
// called from any thread.

#include <QString>

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace Sentinela::Test {

class HostLibraryLoader {
public:
    HostLibraryLoader() = default;
    HostLibraryLoader(const HostLibraryLoader&) = delete;
    HostLibraryLoader& operator=(const HostLibraryLoader&) = delete;

    // Loads the library at the path with every symbol bound now; false (and the loader's reason
    // in error()) when it cannot be loaded.
    bool open(const char* path)
    {
        m_handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            m_error = QString::fromLocal8Bit(dlerror());
        return m_handle != nullptr;
    }

    // Resolves one export into fn; false (and the export named in error()) when it is missing.
    template <typename Fn>
    bool resolve(Fn& fn, const char* name)
    {
        static_assert(std::is_pointer_v<Fn>, "resolve into a pointer of the export's type");
        fn = m_handle ? reinterpret_cast<Fn>(dlsym(m_handle, name)) : nullptr;
        if (!fn)
            m_error = QStringLiteral("%1 is not exported").arg(QLatin1String(name));
        return fn != nullptr;
    }

    void* handle() const noexcept { return m_handle; }
    const QString& error() const noexcept { return m_error; }

private:
    void* m_handle = nullptr;
    QString m_error;
};

// A host's UTF-16 text, zero-terminated, that lives for the statement it is made in.
struct HostText {
    std::u16string value;
    explicit HostText(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

}  // namespace Sentinela::Test
