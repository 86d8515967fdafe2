#pragma once
// libasound prints its own errors to stderr (no sound card, no sequencer).
// Those are expected outcomes while looking for an output, and are reported
// through the device count instead: this mutes them, once, for the process.
void tairAlsa();
