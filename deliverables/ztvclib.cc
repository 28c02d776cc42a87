// The 64-bit engine library: the engine's subsystems with the 64-bit
// limits; ztvclib.exports lists the names it exports.
