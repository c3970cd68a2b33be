// The least that a program can do with a graph: open it, read from it, and wait for input to end.

#include <iostream>

#include "database/ladybug.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    lbug::main::Database database(argv[1], velmora::database::engine_config());
    lbug::main::Connection connection(&database);
    if (!connection.query("MATCH (p:Project) RETURN p.id")->isSuccess()) return 1;
    std::cout << "open" << std::endl;
    std::cin.get();
}
