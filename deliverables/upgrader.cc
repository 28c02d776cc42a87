// The upgrader library is made of the subsystem libraries linked into it;
// upgrader.exports lists the names it exports.
