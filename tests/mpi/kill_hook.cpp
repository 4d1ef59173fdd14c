// For the test of a rank that dies: the last rank kills itself once the
// core is gathered, before rank 0 writes anything.
#include <signal.h>

#include "rank_graph.h"

void kill_hook_read(const rank_context& context) {
    if (context.rank == context.ranks - 1) ::raise(SIGKILL);
}
