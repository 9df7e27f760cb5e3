/*
 * Opens its own X connection through libX11 entry points looked up at run time and interns a fixed
 * list of atom names on it.
 */
#include "WindowManagerAtoms.h"

#include <dlfcn.h>
#include <initializer_list>

void ensureWindowManagerAtoms()
{
    // libX11 is loaded at run time, as JUCE does, so tmvhost needs no X libraries to build.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    // A null name selects the display in the DISPLAY variable. The final 0 is only_if_exists, so a
    // missing atom is created and an existing one is just looked up.
    if (auto* display = openDisplay (nullptr))
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);
}
