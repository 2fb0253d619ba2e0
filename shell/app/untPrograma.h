#pragma once

// The program's entry: single instance, application, main window and data modules.
int ExecutaPrograma(int argc, char* argv[]);
