"""Drawing helpers and designs for the Copperhaze artwork generator."""
