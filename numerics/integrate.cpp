/*
 * Counts the CPUs this process may run on, bounding Integrate_Split's threads.
 */
#include "integrate.h"

#include <sched.h>

unsigned Integration_Threads()
{
    cpu_set_t set;
    // A failed query yields one thread, so integration stays serial.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}
