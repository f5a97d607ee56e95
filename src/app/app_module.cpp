// The ant game library.
