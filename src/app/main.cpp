#include "shell/StartProgram.h"

int main(int argc, char** argv) {
    return hostrune::startProgram(argc, argv);
}
