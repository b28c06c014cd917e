// The offline start on the sample world: where the hero stands on map 0 and who is around.
#include "testkit/sample_data.hpp"

namespace testkit {

std::vector<std::string> sample_offline_args() {
    // Between the town's south-east corner and the lake: grass, the shore's bare ground and the
    // water are all in view. The tile looked on is safe ground (the terrain's shore patch), so
    // map 0's music plays; the players stand and walk off it, weapons in hand. Three dressed players (a knight with sword, shield and the guard's
    // set; an archer with wings and the guardian sprite; a lord with the raven) walk two tiles
    // at 1 s and swing at 3 s; a hound, a bull and a crawler stand among them.
    return {
        "--offline", "0,158,110",
        "--dress",   "0@156,109,3=0-1,6-0,7-0,8-0,9-0,10-0,11-0",
        "--dress",   "2@160,111,5=4-0,12-0,13-0",
        "--dress",   "4@157,112,1=0-0,13-5,8-0,12-1",
        "--spawn",   "0@161,108",
        "--spawn",   "2@155,112",
        "--spawn",   "3@159,114",
        "--stroll",  "2,0@1",
        "--swing-at", "3",
    };
}

}  // namespace testkit
