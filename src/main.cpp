#include "shell/App.h"

int main(int argc, char** argv) { return kestrio::RunApp(argc, argv); }
