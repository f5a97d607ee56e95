#pragma once
// What a sugar cube and a nest ask of the ant that touches them; the ant family implements it.
class Nest;
class Sugar;
class Team;

class SugarCarrier {
public:
    virtual ~SugarCarrier() = default;

    // Takes the cube onto the stack; false (and nothing changes) when it cannot.
    virtual bool AddSugar(Sugar& sugar, bool showAnim) = 0;
    // Hands the colony's load to nest; the units delivered.
    virtual int ReleaseToNest(Nest& nest) = 0;
    // The carrier's team; none for a stray ant.
    virtual Team* carrierTeam() const = 0;
};
