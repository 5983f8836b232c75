package com.Quillfen.Tamberlune;

/**
 * Stand-in of the app's SDKUtils: the account SDK's login answers from a thread of its own with a
 * user id and token made from the server id.
 */
public final class SDKUtils {
    private SDKUtils() {}

    public static native void csdkInitOk();
    public static native void csdkLogin(String userId, String token);
    public static native void csdkSetFbToken(String token);
    public static native void csdkRegester(String userId, String token);
    public static native void csdkGuestReg(String userId, String token);

    public static void sdkLogin(int serverId) {
        StandIn.record("sdkLogin", Integer.toString(serverId));
        StandIn.later("csdkLogin", () -> csdkLogin("user-" + serverId, "token-" + serverId));
    }

    public static void sdkLogout() {
        StandIn.record("sdkLogout");
    }
}
