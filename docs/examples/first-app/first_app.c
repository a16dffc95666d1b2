/* A first application: one action, "fire", on the right hand's trigger,
 * played by the simulated runtime. Run it from the folder that holds
 * actions.json, bindings.json and scenario.json:
 *
 *     first_app PATH/TO/libolva_sim_runtime.so
 */
#include <olva/olva_framework.h>

#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: first_app PATH/TO/libolva_sim_runtime.so\n");
        return 2;
    }

    /* 1. The runtime: the simulated one, playing scenario.json. The library
     *    reads "olvaruntimepath"; the simulated runtime reads "simulation". */
    char config[4096];
    int length = snprintf(config, sizeof config,
                          "{\"olvaruntimepath\": \"%s\", \"simulation\": \"scenario.json\"}", argv[1]);
    if (length < 0 || (size_t)length >= sizeof config) {
        fprintf(stderr, "first_app: the path is too long\n");
        return 1;
    }
    OLVA_RuntimeCreateInfo info = {config};
    void* runtime = NULL;
    if (OLVA_CreateRuntime(&info, &runtime) != 0) {
        fprintf(stderr, "first_app: OLVA_CreateRuntime failed\n");
        return 1;
    }

    /* 2. The action manifest. The binding file is read from the manifest's
     *    folder, so the path names one: "./actions.json", not "actions.json". */
    if (OLVA_XrActionManifestPath(runtime, "./actions.json") != 0) {
        fprintf(stderr, "first_app: the manifest does not load\n");
        OLVA_DestroyRuntime(runtime);
        return 1;
    }

    /* 3. Names into handles. */
    unsigned long actionSet = 0;
    unsigned long fire = 0;
    unsigned long rightHand = 0;
    if (OLVA_GetXrActionSetHandle(runtime, "/actions/main", &actionSet) != 0 || actionSet == 0 ||
        OLVA_GetXrActionHandle(runtime, "fire", &fire) != 0 ||
        OLVA_GetXrInputSourceHandle(runtime, "/user/hand/right", &rightHand) != 0) {
        fprintf(stderr, "first_app: a handle lookup failed\n");
        OLVA_DestroyRuntime(runtime);
        return 1;
    }

    /* 4. The frame loop: wait for the frame, update the actions, ask. */
    OLVA_XrActiveActionSet active = {actionSet, 0};
    for (int frame = 0; frame < 8; ++frame) {
        if (OLVA_WaitFrame(runtime, NULL) != 0 || OLVA_UpdateXrActionState(runtime, &active, 1, 0) != 0) {
            fprintf(stderr, "first_app: frame %d failed\n", frame);
            OLVA_DestroyRuntime(runtime);
            return 1;
        }
        OLVA_XrInputDigitalActionData data;
        if (OLVA_GetXrActionDigitalData(runtime, fire, &data, 0, rightHand) == 0 && data.changedSinceLastSync) {
            printf("frame %d: fire %s\n", frame, data.currentState ? "pressed" : "released");
        }
    }

    OLVA_DestroyRuntime(runtime);
    return 0;
}
