#pragma once
// TraducaoQt: Qt's own texts in Brazilian Portuguese while the library's windows and controls
// are in use - the context menus of the edits and spin boxes, the standard buttons and the
// messages of the SQL drivers ("Não foi possível executar a instrução").
//
// While at least one object lives, Qt's translation qtbase_pt_BR is installed into the
// application: from the "translations" folder beside the host program when it is there (where
// a Windows installation puts it), else from Qt's own translations folder. The last object
// removes it again, so a host's own texts are left as they were once the library's windows are
// gone. Without the translation file nothing changes and the texts stay Qt's English. Under
// another language than Portuguese (Idioma.h: the windows' entry point chose English) nothing is
// installed either: the library's texts are then in that language, and so are Qt's.
//
// Thread: the thread of the application's windows only. Needs a QCoreApplication.

namespace Sentinela {

class TraducaoQt {
public:
    TraducaoQt();
    ~TraducaoQt();
    TraducaoQt(const TraducaoQt&) = delete;
    TraducaoQt& operator=(const TraducaoQt&) = delete;

    // True while the translation is installed.
    static bool instalada();
};

}  // namespace Sentinela
