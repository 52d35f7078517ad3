// The search for values.txt and the messages that name what was found.
#include "shell/values_search.h"

#include "board/messages.h"
#include "eval/values_file.h"
#include "shell/platform.h"

#include <cstdio>
#include <unistd.h>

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
  std::string cwd(4096, '\0');
  if (getcwd(cwd.data(), cwd.size())) places.working = cwd.c_str();
  places.program = ProgramFolder();
  if (!places.program.empty()) {
    // The parent of the program's folder (bin), then share/velmordex.
    const size_t slash = places.program.rfind('/');
    const std::string parent = slash == 0 || slash == std::string::npos ? "" : places.program.substr(0, slash);
    places.data = parent + "/share/velmordex";
  }
  return places;
}

// The built-in-values notice: what the engine plays with and where it looked.
static std::string NoticeText(const ValuesPlaces& p) {
  std::string text = "values.txt was found neither in the working folder (" + p.working + ")";
  if (!p.program.empty()) text += " nor beside the program (" + p.program + ") nor in the data folder (" + p.data + ")";
  return text + ": playing with the built-in values, which are much weaker; put values.txt in one of these folders";
}

int LoadFoundValues() {
  const ValuesPlaces p = ValuesSearchPlaces();
  LoadedFile.clear();
  // The working folder by its relative name, as before, so that a folder
  // that cannot be named (deleted under the process) still serves.
  // Anything under the name counts as the file: a directory or a FIFO named
  // values.txt is refused by the loader with its own message, as it always
  // was, rather than passed over in silence.
  std::string path = "values.txt";
  if (!PathExists(path.c_str())) {
    for (const std::string* folder : {&p.program, &p.data}) {
      if (folder->empty() || !PathExists(Join(*folder, "values.txt").c_str())) continue;
      path = Join(*folder, "values.txt");
      break;
    }
  }
  if (LoadValuesFrom(path.c_str()) >= 0) {
    LoadedFile = path[0] == '/' || p.working.empty() ? path : Join(p.working, path.c_str());
    return 1;
  }
  PrintMessage("%s", NoticeText(p).c_str());
  return 0;
}

void PrintValuesFileLine() {
  if (LoadedFile.empty())
    std::printf("Values file = none (built-in values)\n");
  else
    std::printf("Values file = \"%s\"\n", LoadedFile.c_str());
}

void PrintValuesNoticeForUci() {
  if (!LoadedFile.empty()) return;
  PrintMessage("%s", NoticeText(ValuesSearchPlaces()).c_str());
}
