// The orvalis library is made of the subsystem libraries linked into it;
// orvalis.exports lists the names it exports.
