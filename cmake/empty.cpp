// Keeps a module with headers only linkable.
