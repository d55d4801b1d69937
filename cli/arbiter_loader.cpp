/*
 * Opens the arbiter module once, on the first call that needs it, and forwards each arbiter
 * function to the matching entry of the table the module exports. Open_Module tries two paths
 * built from the running program's own location and keeps a reason when both fail. Table runs it
 * under call_once and keeps the result, so a failed load is not tried again and every later call
 * throws Arbiter_Unavailable with the same reason.
 */
#include "arbiter_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "arbiter.h"
#include "arbiter_module.h"

#ifndef CHISQUARE_MODULE_DIR_FROM_BINDIR
// The module folder, relative to the program's folder; a build may define another.
#define CHISQUARE_MODULE_DIR_FROM_BINDIR "../lib/chisquare/modules"
#endif

namespace {

// table stays null unless some path gave a module of the expected version and size.
struct Loaded {
    const Arbiter_Table* table = nullptr;
    std::string reason;  // why there is none
};

// The module: installed under lib/chisquare/modules/ beside bin/, else
// beside this program, as in the build tree. The reason given is the first place's unless the
// module exists in the second.
Loaded Open_Module()
{
    Loaded loaded;
    char self[PATH_MAX];
    // readlink writes no terminating null, so the path is built from its n bytes.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n < 0) {
        loaded.reason = std::string("/proc/self/exe: ") + std::strerror(errno);
        return loaded;
    }
    std::string folder(self, static_cast<std::size_t>(n));
    // The trailing slash is kept: for /opt/x/bin/chisquare the folder is /opt/x/bin/, and the
    // first path is /opt/x/bin/../lib/chisquare/modules/ followed by the module's file name.
    folder.erase(folder.rfind('/') + 1);
    const std::string paths[] = {
        folder + CHISQUARE_MODULE_DIR_FROM_BINDIR + "/" + Arbiter_Module_File,
        folder + Arbiter_Module_File};
    for (const std::string& path : paths) {
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::string reason;
        if (module == nullptr) {
            const char* e = ::dlerror();
            // dlerror can give null; the reason then falls back to the path and ENOENT's text.
            reason = e != nullptr ? e : path + ": " + std::strerror(ENOENT);
        } else {
            const auto* table = static_cast<const Arbiter_Table*>(
                ::dlsym(module, Arbiter_Table_Symbol));
            // A table of another version or size is refused and its module closed, so no entry of
            // a mismatched layout is ever called.
            if (table != nullptr && table->version == Arbiter_Table_Version &&
                table->size == sizeof(Arbiter_Table)) {
                loaded.table = table;
                return loaded;
            }
            reason = path + ": 別の版のモジュールです";
            ::dlclose(module);
        }
        // The first path's reason stands unless a later file exists, since a module that is
        // present but fails to load explains more than one that is absent.
        if (loaded.reason.empty() || ::access(path.c_str(), F_OK) == 0)
            loaded.reason = reason;
    }
    return loaded;
}

const Arbiter_Table& Table()
{
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = Open_Module(); });
    if (loaded.table == nullptr)
        throw Arbiter_Unavailable("精密な計算のモジュールを読み込めません (" + loaded.reason + ")");
    return *loaded.table;
}

}  // namespace

// Each forwarder calls Table() first, so any of them may throw Arbiter_Unavailable.
Exact_Number Exact_From_Extended(Extended v) { return Table().exact_from_extended(v); }

int Arbiter_Tail_Sign(const Exact_Number& x, const Exact_Number& df, bool upper,
                      const Exact_Number& m, bool log_scale, const Arbiter_Limits& limits)
{
    return Table().tail_sign(x, df, upper, m, log_scale, limits);
}

int Arbiter_Interval_Sign(const Exact_Number& a, const Exact_Number& b, const Exact_Number& df,
                          const Exact_Number& m, bool log_scale, const Arbiter_Limits& limits)
{
    return Table().interval_sign(a, b, df, m, log_scale, limits);
}

Label Arbiter_Tail_Label(const Exact_Number& x, const Exact_Number& df, bool upper, bool log_scale,
                         int digits, const Arbiter_Limits& limits)
{
    return Table().tail_label(x, df, upper, log_scale, digits, limits);
}

Label Arbiter_Interval_Label(const Exact_Number& a, const Exact_Number& b, const Exact_Number& df,
                             bool log_scale, int digits, const Arbiter_Limits& limits)
{
    return Table().interval_label(a, b, df, log_scale, digits, limits);
}

Label Arbiter_Density_Label(const Exact_Number& x, const Exact_Number& df, bool log_scale,
                            int digits, const Arbiter_Limits& limits)
{
    return Table().density_label(x, df, log_scale, digits, limits);
}

Label Arbiter_Quantile_Label(const Exact_Number& p, const Exact_Number& df, bool upper, bool log_p,
                             int digits, const Arbiter_Limits& limits)
{
    return Table().quantile_label(p, df, upper, log_p, digits, limits);
}

Log_Tail_Enclosure Arbiter_Log_Tail(Extended x, Extended df, bool upper, long bits)
{
    return Table().log_tail(x, df, upper, bits);
}
