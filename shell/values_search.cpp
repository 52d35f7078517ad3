// The search for values.txt and the messages that name what was found.
#include "shell/values_search.h"

#include "eval/values_file.h"
#include "os/files.h"
#include "os/messages.h"
#include "os/paths.h"

#include <cstdio>
#include <string>
#include <vector>

// The file the last load read (absolute path), empty when the engine plays
// with its built-in values.
static std::string LoadedFile;

static std::string Join(const std::string& folder, const char* name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

// The places searched, in order: the working folder, the program's folder,
// the data folder (absolute folder names; the last two are empty when the
// system does not tell where the program lies).
struct ValuesPlaces {
  std::string working;
  std::string program;
  std::string data;
};

static ValuesPlaces ValuesSearchPlaces() {
  ValuesPlaces places;
  places.working = WorkingFolder();
  places.program = ProgramFolder();
  if (!places.program.empty()) {
    // The parent of the program's folder (bin), then share/velmordex.
    const size_t slash = places.program.rfind('/');
    const std::string parent = slash == 0 || slash == std::string::npos ? "" : places.program.substr(0, slash);
    places.data = parent + "/share/velmordex";
  }
  return places;
}

// The built-in-values notice: what the engine plays with and where it
// looked. refused: a name in one of the places was there but could not be
// read as the file (the loader named it), so it cannot say that none was
// found.
static std::string NoticeText(const ValuesPlaces& p, bool refused) {
  std::string text;
  if (!refused) {
    text = "values.txt was found neither in the working folder (" + p.working + ")";
    if (!p.program.empty()) text += " nor beside the program (" + p.program + ") nor in the data folder (" + p.data + ")";
  } else {
    text = "no values.txt that could be read was found in the working folder (" + p.working + ")";
    if (!p.program.empty()) text += ", beside the program (" + p.program + ") or in the data folder (" + p.data + ")";
  }
  return text + ": playing with the built-in values, which are much weaker; put values.txt in one of these folders";
}

// The notice of the last load, empty when a file was loaded.
static std::string Notice;

int LoadFoundValues() {
  const ValuesPlaces p = ValuesSearchPlaces();
  LoadedFile.clear();
  Notice.clear();
  // The working folder by its relative name, as before, so that a folder
  // that cannot be named (deleted under the process) still serves. A name
  // that is there but cannot be read as the file (a directory, a FIFO, a
  // file without read permission) is reported by the loader, as always, and
  // the search goes on: it must not hide the file of a later place.
  std::vector<std::string> names = {"values.txt"};
  for (const std::string* folder : {&p.program, &p.data})
    if (!folder->empty()) names.push_back(Join(*folder, "values.txt"));
  std::FILE* file = nullptr;
  std::string path;
  bool refused = false;
  for (const std::string& name : names) {
    if (!PathExists(name.c_str())) continue;
    path = name;
    file = OpenValuesFile(name.c_str());
    if (file) break;
    refused = true;
  }
  // Nothing under the name anywhere: the loader's message for a missing file.
  if (!file && !refused) PrintValuesLoadError();
  LoadValuesFile(file);
  if (file) {
    LoadedFile = path[0] == '/' || p.working.empty() ? path : Join(p.working, path.c_str());
    return 1;
  }
  Notice = NoticeText(p, refused);
  PrintMessage("%s", Notice.c_str());
  return 0;
}

void PrintValuesFileLine() {
  if (LoadedFile.empty())
    PrintMessage("Values file = none (built-in values)");
  else
    PrintMessage("Values file = \"%s\"", LoadedFile.c_str());
}

void PrintValuesNoticeForUci() {
  if (!Notice.empty()) PrintMessage("%s", Notice.c_str());
}
