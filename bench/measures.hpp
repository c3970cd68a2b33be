#pragma once

/// Each prints its rows of the table; docs/performance.md says what they mean.
namespace velmora::bench {

// Inside this process, where the statements and the heap can be seen.
void measure_queries();
void measure_requests();
void measure_heap();
void measure_organisation();
void measure_collective();
void measure_archives();
void measure_letting_go();
void measure_laplacian();

// Of the real programs.
void measure_starts();
void measure_crowd();
void measure_memory();
void measure_groups();
void measure_open_graphs();
void measure_listing();

}  // namespace velmora::bench
