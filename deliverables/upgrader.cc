// The upgrader library is the data installer (nuv_installer) linked into
// it whole; upgrader.exports lists the names it exports.
