// Placeholder until the framework lands; its owner removes this file.
