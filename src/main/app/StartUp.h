#pragma once
// How the program's windows follow one another: the splash, then the login
// when the user store holds accounts, else the main window at once; and how
// the program ends.
#include <QStringList>

#include <functional>

class frmGroup;
namespace platform {
class ProgramLock;
struct SavedNames;
}

namespace StartUp {

// Takes the program folder's lock, removes what interrupted saves left in the
// folder, then shows the splash; the rest follows from its timer. When another
// copy of the program runs on the same folder the operator is told, nothing in
// the folder is touched, the program ends and Run returns false.
bool Run();

// Takes the program folder's lock. When another copy holds it, or the folder
// takes files but its lock file cannot be used (no regular file, cannot be
// opened), the operator is told, naming the folder or the file and the
// reason, the program ends with code 1 and this returns false. A folder where
// nothing can be written starts without a lock: no copy can change it. A
// folder whose file system cannot lock starts without one too, and says so
// once in the communication log.
bool LockProgramFolder();
// The program folder's lock: held from the start on while the program runs.
const platform::ProgramLock &FolderLock();

// The files the program saves in its folder: those of fixed names, and the
// families of names it makes (systems and their companions, presets, network
// statistics, the report of each amplifier).
platform::SavedNames ProgramFolderFiles();

// The splash's hand-over: the login window when accounts exist, the main
// window when there is none. A user store that exists but cannot be read
// opens nothing: the operator is told and the program ends.
void AfterSplash();

// The main window, loaded (its load sequence runs) and shown on first use.
frmGroup *ShowMainWindow();
// The main window when it is loaded, else nullptr.
frmGroup *MainWindow();

// Ends the program: leaves the event loop with the code. Tests replace it.
void EndProgram(int code = 0);
void setEndProgramHook(std::function<void(int)> hook);
// Whether EndProgram was called (since the last reset()).
bool Ended();

// Destroys every window still open, the main window last, and forgets the
// main window (the end of the program, or of a test).
void UnloadAll();
// UnloadAll, and lets go of the program folder (tests; the end of the process
// lets go of it by itself).
void reset();

} // namespace StartUp
