// The nuvcass library is made of the subsystem libraries linked into it;
// nuvcass.exports lists the names it exports.
