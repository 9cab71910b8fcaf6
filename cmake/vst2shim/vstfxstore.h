// The bank record that JUCE's VST3 wrapper writes in front of its state so that a VST3 instance
// can read a project saved with the VST2 plug-in. FST does not declare it. All fields are stored
// big-endian by the code that uses them; the chunk follows the 160-byte header.
#pragma once

struct fxBank
{
    int32_t chunkMagic; // 'CcnK'
    int32_t byteSize;   // size of what follows this field
    int32_t fxMagic;    // 'FBCh' for an opaque chunk
    int32_t version;
    int32_t fxID; // the plug-in's unique id
    int32_t fxVersion;
    int32_t numPrograms;
    char future[128];

    union
    {
        struct
        {
            int32_t size;
            char chunk[1];
        } data;
    } content;
};
