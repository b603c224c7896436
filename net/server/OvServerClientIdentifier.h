#ifndef OVSERVERCLIENTIDENTIFIER_H
#define OVSERVERCLIENTIDENTIFIER_H

#include <cstdint>
#include <string>

/// What a client says about itself beyond its address: a connection id that
/// ties together the connections one client keeps to several servers, a
/// free-form self identifier and a here goal.
///
/// A plain value: connections keep one each and hand out copies. It has no
/// lock of its own.
class OvServerClientIdentifier
{
public:
  OvServerClientIdentifier();
  OvServerClientIdentifier(const OvServerClientIdentifier &other);
  OvServerClientIdentifier &operator=(const OvServerClientIdentifier &other);
  virtual ~OvServerClientIdentifier();

  /// 0 for none.
  void setConnectionID(std::uint32_t connectionID);
  std::uint32_t getConnectionID() const { return myConnectionID; }
  /// Null is taken as empty.
  void setSelfIdentifier(const char *selfIdentifier);
  const char *getSelfIdentifier() const { return mySelfIdentifier.c_str(); }
  /// Null is taken as empty.
  void setHereGoal(const char *hereGoal);
  const char *getHereGoal() const { return myHereGoal.c_str(); }

  /// "(connectionID 7 selfID kiosk hereGoal dock)" with only the parts that
  /// are set; empty when none is.
  const char *getIDString() const { return myIDString.c_str(); }

  /// With matchConnectionID: equal connection ids. Without: equal non-empty
  /// self identifiers (ignoring case) match; otherwise differing non-empty
  /// here goals do not; anything else matches.
  bool matches(const OvServerClientIdentifier &identifier,
               bool matchConnectionID) const;

protected:
  void rebuildIDString();

  std::uint32_t myConnectionID;
  std::string mySelfIdentifier;
  std::string myHereGoal;
  std::string myIDString;
};

#endif // OVSERVERCLIENTIDENTIFIER_H
