#pragma once

// The output speed set on a terminal, in baud, also a non-standard one; 0 when unknown.
int terminalSpeed(int fd);
