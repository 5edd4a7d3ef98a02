#pragma once

// Control of the fault shim (fault_shim.cpp). Only calls on paths under pathPrefix count.
// A program started with LD_PRELOAD=<shim> is armed by the environment variable VELLARO_FAULT,
// "op:n:ERRNO:prefix" with op one of write, fsync, close, rename, open or room (n then being the
// bytes that still fit), and ERRNO one of ENOSPC, EIO, EACCES, EROFS.

#ifdef __cplusplus
extern "C" {
#endif

typedef enum VellaroFaultOp {
    VELLARO_FAULT_WRITE,
    VELLARO_FAULT_FSYNC,  // fsync and fdatasync
    VELLARO_FAULT_CLOSE,  // the descriptor is closed all the same
    VELLARO_FAULT_RENAME, // rename, renameat, renameat2; the target's path counts
    VELLARO_FAULT_OPEN,   // opens that create or write
    VELLARO_FAULT_ROOM,   // writes: a full disk, see vellaro_fault_room
} VellaroFaultOp;

// The nth matching call of op (1: the first) and every later one fail with error.
void vellaro_fault_arm(VellaroFaultOp op, long long nth, int error, const char* pathPrefix);
// A disk with room for bytes more: the write that crosses it is short, later ones fail ENOSPC.
void vellaro_fault_room(long long bytes, const char* pathPrefix);
void vellaro_fault_disarm(void);
// Matching calls seen and failed since the last arm.
long long vellaro_fault_calls(void);
long long vellaro_fault_failures(void);

#ifdef __cplusplus
}
#endif
