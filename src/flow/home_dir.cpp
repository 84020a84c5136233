// Finding the host system's home directory.
#include "flow/home_dir.h"

#include "platform/platform.h"
#include "text/text_functions.h"

ShortText HomeDir;

void SetHomeDir() { HomeDir = AddBackslash(StoreText(platform::LookUpEnvironment("RA"))); }
