#pragma once

namespace hush {

// Processor time the whole process has used so far (user and system, every
// thread's, a software renderer's included), in seconds: steadier than wall
// time for measuring frames when other work shares the machine.
double processCpuSeconds();

}  // namespace hush
