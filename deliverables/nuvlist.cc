// The nuvlist library is made of the subsystem libraries linked into it;
// nuvlist.exports lists the names it exports.
