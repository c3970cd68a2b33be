/*
 * Binds the HTTP paths of collective projects to their handlers, and holds no logic of its own.
 * Most paths carry the project in their {name} segment, and the method together with the rest of
 * the path picks the handler.
 */
#include "web/collective/routes.hpp"

#include "web/collective/deliberation.hpp"
#include "web/collective/handlers.hpp"

namespace velmora::web::collective {

void add_routes(http::Router& router) {
    // This path also fits the pattern /project/{name}, with "groups" as the name. Keep it
    // registered ahead of that pattern unless the router is known to prefer fixed paths.
    router.get("/project/groups", list_project_groups);
    router.get("/collective/local-graphs", list_local_graphs);
    router.get("/project/{name}", get_project_state_endpoint);
    // No other POST path here has this shape, so nothing competes with it. A GET for the same path
    // would instead be read as a request for a project called "create".
    router.post("/project/create", create_project_endpoint);
    router.post("/project/{name}/options", register_project_options_endpoint);
    router.post("/project/{name}/assess-all", run_collective_assessment_endpoint);
    // Has no {name} segment, so the path alone does not tell the handler which project is meant.
    router.post("/collective/participant-assess", collective_participant_assess_endpoint);
    router.get("/project/{name}/invite", generate_project_invite_endpoint);
    router.post("/project/{name}/participant/submit", collective_participant_submit_endpoint);
    router.post("/project/{name}/readiness-check", collective_readiness_check_endpoint);
    router.post("/project/{name}/decision/ratify", ratify_collective_decision_endpoint);
    router.post("/project/{name}/decision/contest", contest_collective_decision_endpoint);
    router.get("/project/{name}/setup", get_project_setup);
    router.get("/project/{name}/results", get_project_results);
    router.post("/project/{name}/briefing/turn", project_briefing_turn_endpoint);
    router.post("/project/{name}/briefing/finalize", project_briefing_finalize_endpoint);
    router.post("/project/{name}/end/propose", propose_project_end_endpoint);
    router.post("/project/{name}/end/ratify", ratify_project_end_endpoint);
    router.post("/project/{name}/end/contest", contest_project_end_endpoint);
    router.post("/project/{name}/end/abstain", abstain_project_end_endpoint);
    router.get("/project/{name}/ends", list_project_ends);
    router.post("/project/{name}/comportment", project_comportment_endpoint);
    router.post("/project/{name}/coverage-gaps", coverage_gaps_endpoint);
    router.post("/project/{name}/assignment-plan", assignment_plan_endpoint);
    router.post("/project/{name}/rights-verdict", project_rights_verdict_endpoint);
}

}  // namespace velmora::web::collective
