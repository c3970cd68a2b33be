// The least that a program can do with graphs: open each, read from it, and wait for input to end.

#include <iostream>
#include <list>

#include "database/ladybug.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::list<lbug::main::Database> databases;
    std::list<lbug::main::Connection> connections;
    for (int graph = 1; graph < argc; ++graph) {
        auto& database = databases.emplace_back(argv[graph], velmora::database::engine_config());
        if (!connections.emplace_back(&database)
                 .query("MATCH (p:Project) RETURN p.id")
                 ->isSuccess())
            return 1;
    }
    std::cout << "open" << std::endl;
    std::cin.get();
}
