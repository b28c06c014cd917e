// The vorn-3d program. Everything it does lies in `startup`, where the tests reach it.
#include "start/startup.hpp"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return vorn_3d::startup::main(args);
}
