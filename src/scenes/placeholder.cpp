// Scene builders live in this library; this file keeps it non-empty.
