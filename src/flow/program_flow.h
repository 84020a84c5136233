// The program's one pass from start to exit.
#pragma once

[[noreturn]] void RunProgram();
