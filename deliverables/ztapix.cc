// The ztapix library is made of the subsystem libraries linked into it;
// ztapix.exports lists the names it exports.
