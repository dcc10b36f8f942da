// The protobuf runtime writes a line of its own for every string field with
// ill-formed UTF-8 it parses or serializes, so a peer can make it write one
// per message. Its lines go through a bounded log instead, in the runtime's
// own format on standard error.
#pragma once

// Installs the handler; called at start-up, before any other thread runs.
void BoundProtobufLog();
