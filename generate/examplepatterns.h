#pragma once

#include "pattern.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace mirelo {

// The example patterns that come with the program: what each is called, what it shows, and how
// it is made. The ".eep" files kept in the repository's examples/ folder are written from these
// descriptions by mirelo-make-examples through the editor's own writer, and a test checks that
// making them again gives the same bytes; the program opens the installed files.
struct ExamplePattern
{
    // The file's name in the examples folder.
    const char* fileName = nullptr;
    // Source texts of the translation context "ExamplePattern" (Japanese): the menu item's text
    // and its status tip.
    const char* name = nullptr;
    const char* description = nullptr;
    PatternBytes (*build)() = nullptr;
};

inline constexpr char exampleContext[] = "ExamplePattern";

// Every example, in the order the File menu lists them.
const std::vector<ExamplePattern>& examplePatterns();

// The example's whole ".eep" file, byte for byte as the editor saves it.
QByteArray exampleFileBytes(const ExamplePattern& example);

// Where the examples may be, for a program in appFolder (with or without its trailing
// separator), first match first: beside the program (the build tree), then where the install
// puts them (share/mirelo/examples, reached from the program's folder).
QStringList exampleFolderCandidates(const QString& appFolder);
// The first candidate that is a folder, or an empty text when there is none.
QString findExampleFolder(const QString& appFolder);

} // namespace mirelo
