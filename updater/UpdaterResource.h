#ifndef K3_UPDATER_UPDATER_RESOURCE_H
#define K3_UPDATER_UPDATER_RESOURCE_H
// The updater program inside the desktop program: an RCDATA resource with this id, written
// out byte for byte when the user accepts an update.  Resource scripts include this file
// too, so it holds plain macros only.
#define K3_UPDATER_RESOURCE_ID 201

#endif
