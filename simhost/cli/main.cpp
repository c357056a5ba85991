// tesselwright: runs the Tesselwright plug-in in the stand-in host, inspects plug-in files and draws the
// settings dialog.
#include "commands.hpp"

int main(int argc, char** argv) {
    return tesselwright_cli::runTesselwright(argc, argv);
}
