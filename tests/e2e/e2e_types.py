"""The 27 bridged types with a message for each direction and what must come
out on the other side.

put:     what the peer puts (protobuf text format) for Zenoh -> ROS
ros:     fields the ROS probe must print for it (header stamps are checked to be
         the bridge's current time whenever the type has a header)
publish: path=value fields the ROS probe publishes for ROS -> Zenoh
wire:    fields of the data message the peer must receive (absent = default;
         PRESENT = sub-message must be on the wire)
"""

PRESENT = object()  # a sub-message that must be on the wire, whatever it holds

Z9 = [0] * 9
Z36 = [0] * 36

TYPES = [
    ("sensor_msgs/msg/BatteryState", {
        "put": ('time: 12.5 voltage: 12.25 temperature: 30.5 current: -1.5 charge: 2.5 capacity: 4 '
                'design_capacity: 5 percentage: 0.75 power_supply_status: 300 power_supply_health: 255 '
                'power_supply_technology: 256 present: true cell_voltage: [3.5, 3.75] '
                'cell_temperature: [20.5] location: "slot1" serial_number: "SN42"'),
        "ros": {"header.frame_id": "", "voltage": 12.25, "temperature": 30.5, "current": -1.5, "charge": 2.5,
                "capacity": 4.0, "design_capacity": 5.0, "percentage": 0.75, "power_supply_status": 44,
                "power_supply_health": 255, "power_supply_technology": 0, "present": True,
                "cell_voltage": [3.5, 3.75], "cell_temperature": [20.5], "location": "slot1",
                "serial_number": "SN42"},
        "publish": ["header.stamp.sec=1", "header.stamp.nanosec=500000000", "header.frame_id=base",
                    "voltage=11.5", "power_supply_status=200", "power_supply_technology=3", "present=true",
                    "cell_voltage=[1.5,2.5]", "location=dock", "serial_number=X1"],
        "wire": {"time": 1.5, "voltage": 11.5, "power_supply_status": 200, "power_supply_technology": 3,
                 "present": True, "cell_voltage": [1.5, 2.5], "location": "dock", "serial_number": "X1"},
    }),
    ("sensor_msgs/msg/Imu", {
        # No orientation on the wire: w reads 0, not ROS's identity.
        "put": 'time: 12.5 frame_id: "imu_link" angular_velocity { x: 0.5 y: -0.25 z: 2 } linear_acceleration { z: 9.75 }',
        "ros": {"header.frame_id": "imu_link", "orientation.x": 0.0, "orientation.y": 0.0, "orientation.z": 0.0,
                "orientation.w": 0.0, "orientation_covariance": Z9, "angular_velocity.x": 0.5,
                "angular_velocity.y": -0.25, "angular_velocity.z": 2.0, "angular_velocity_covariance": Z9,
                "linear_acceleration.x": 0.0, "linear_acceleration.z": 9.75, "linear_acceleration_covariance": Z9},
        "publish": ["header.stamp.sec=-1", "header.stamp.nanosec=500000000", "header.frame_id=imu",
                    "orientation.x=0.5", "orientation.w=0.5", "angular_velocity.y=1.25",
                    "linear_acceleration.x=-3.5", "orientation_covariance=[1,0,0,0,1,0,0,0,1]"],
        "wire": {"time": -0.5, "frame_id": "imu", "orientation": PRESENT, "orientation.x": 0.5,
                 "orientation.w": 0.5, "angular_velocity": PRESENT, "angular_velocity.y": 1.25,
                 "linear_acceleration": PRESENT, "linear_acceleration.x": -3.5},
    }),
    ("sensor_msgs/msg/JointState", {
        "put": 'time: 3 name: ["a", "b", "c"] position: [1.5, -2] effort: [0.25]',
        "ros": {"header.frame_id": "", "name": ["a", "b", "c"], "position": [1.5, -2.0], "velocity": [],
                "effort": [0.25]},
        "publish": ["header.stamp.sec=2", "header.frame_id=dropped", "name=[j1,j2]", "position=[0.5]",
                    "velocity=[1,2,3]"],
        "wire": {"time": 2.0, "name": ["j1", "j2"], "position": [0.5], "velocity": [1.0, 2.0, 3.0], "effort": []},
    }),
    ("sensor_msgs/msg/LaserScan", {
        "put": ('time: 1 frame_id: "laser" angle_min: -1.5 angle_max: 1.5 angle_increment: 0.25 '
                'time_increment: 0.125 scan_time: 0.5 range_min: 0.25 range_max: 30 ranges: [1, 2.5, 4] '
                'intensities: [7]'),
        "ros": {"header.frame_id": "laser", "angle_min": -1.5, "angle_max": 1.5, "angle_increment": 0.25,
                "time_increment": 0.125, "scan_time": 0.5, "range_min": 0.25, "range_max": 30.0,
                "ranges": [1.0, 2.5, 4.0], "intensities": [7.0]},
        "publish": ["header.stamp.sec=5", "header.stamp.nanosec=250000000", "header.frame_id=scan",
                    "angle_min=-0.5", "range_max=10", "ranges=[0.5,1.5]"],
        "wire": {"time": 5.25, "frame_id": "scan", "angle_min": -0.5, "range_max": 10.0, "ranges": [0.5, 1.5],
                 "intensities": []},
    }),
    ("sensor_msgs/msg/Range", {
        "put": 'frame_id: "sonar" radiation_type: 257 field_of_view: 0.5 min_range: 0.125 max_range: 4 range: 1.75',
        "ros": {"header.frame_id": "sonar", "radiation_type": 1, "field_of_view": 0.5, "min_range": 0.125,
                "max_range": 4.0, "range": 1.75},
        # nanosec of 1.5e9 is used unnormalised: 1 + 1.5 = 2.5.
        "publish": ["header.stamp.sec=1", "header.stamp.nanosec=1500000000", "header.frame_id=ir",
                    "radiation_type=200", "range=2.5"],
        "wire": {"time": 2.5, "frame_id": "ir", "radiation_type": 200, "range": 2.5},
    }),
    ("sensor_msgs/msg/Temperature", {
        "put": 'time: 99 frame_id: "t" temperature: 21.5 variance: 0.25',
        "ros": {"header.frame_id": "t", "temperature": 21.5, "variance": 0.25},
        # 3 ns times 1e-9 is one unit above 3e-9: the product, not a division.
        "publish": ["header.stamp.sec=0", "header.stamp.nanosec=3", "temperature=-40.5"],
        "wire": {"time": 3 * 1e-9, "temperature": -40.5, "variance": 0.0},
    }),
    ("geometry_msgs/msg/Point", {
        "put": "x: 1 y: 2 z: 3",
        "ros": {"x": 1.0, "y": 2.0, "z": 3.0},
        "publish": ["x=-1.5", "z=4"],
        "wire": {"x": -1.5, "y": 0.0, "z": 4.0},
    }),
    ("geometry_msgs/msg/Pose", {
        "put": "position { x: 1 }",
        "ros": {"position.x": 1.0, "position.y": 0.0, "orientation.x": 0.0, "orientation.w": 0.0},
        # A default ROS pose: both sub-messages on the wire, only w set.
        "publish": [],
        "wire": {"position": PRESENT, "orientation": PRESENT, "orientation.w": 1.0, "position.x": 0.0},
    }),
    ("geometry_msgs/msg/PoseStamped", {
        "put": 'time: 12.5 frame_id: "map" pose { position { x: 1 y: 2 z: 3 } }',
        "ros": {"header.frame_id": "map", "pose.position.x": 1.0, "pose.position.y": 2.0, "pose.position.z": 3.0,
                "pose.orientation.w": 0.0},
        "publish": ["header.stamp.sec=1", "header.stamp.nanosec=500000000", "header.frame_id=map",
                    "pose.orientation.z=0.5"],
        "wire": {"time": 1.5, "frame_id": "map", "pose.position": PRESENT, "pose.orientation.z": 0.5,
                 "pose.orientation.w": 1.0},
    }),
    ("geometry_msgs/msg/Quaternion", {
        "put": "w: 1",
        "ros": {"x": 0.0, "y": 0.0, "z": 0.0, "w": 1.0},
        "publish": ["x=0.5", "y=-0.5", "z=0.25", "w=0"],
        "wire": {"x": 0.5, "y": -0.5, "z": 0.25, "w": 0.0},
    }),
    ("geometry_msgs/msg/TransformStamped", {
        "put": 'frame_id: "world" child_frame_id: "robot"',
        "ros": {"header.frame_id": "world", "child_frame_id": "robot", "transform.translation.x": 0.0,
                "transform.rotation.x": 0.0, "transform.rotation.w": 0.0},
        "publish": ["header.frame_id=odom", "child_frame_id=base", "transform.translation.x=1",
                    "transform.rotation.w=0.5"],
        "wire": {"frame_id": "odom", "child_frame_id": "base", "transform.translation": PRESENT,
                 "transform.translation.x": 1.0, "transform.rotation.w": 0.5},
    }),
    ("geometry_msgs/msg/Twist", {
        "put": "linear { x: 0.5 } angular { z: -1 }",
        "ros": {"linear.x": 0.5, "linear.y": 0.0, "angular.z": -1.0},
        "publish": ["linear.y=2", "angular.x=-0.5"],
        "wire": {"linear": PRESENT, "angular": PRESENT, "linear.y": 2.0, "angular.x": -0.5},
    }),
    ("geometry_msgs/msg/TwistStamped", {
        "put": 'time: 42 frame_id: "base" twist { linear { x: 1 } }',
        "ros": {"header.frame_id": "base", "twist.linear.x": 1.0, "twist.angular.z": 0.0},
        "publish": ["header.stamp.sec=7", "header.frame_id=b2", "twist.angular.z=3"],
        "wire": {"time": 7.0, "frame_id": "b2", "twist.linear": PRESENT, "twist.angular.z": 3.0},
    }),
    ("geometry_msgs/msg/Vector3", {
        # Negative zero and NaN keep their bit patterns.
        "put": "x: -0 y: 1.25 z: nan",
        "ros": {"x": -0.0, "y": 1.25, "z": float("nan")},
        "publish": ["x=-0.0", "y=nan", "z=1e300"],
        "wire": {"x": -0.0, "y": float("nan"), "z": 1e300},
    }),
    ("geometry_msgs/msg/Wrench", {
        "put": "force { x: 1 y: 2 z: 3 } torque { z: 0.5 }",
        "ros": {"force.x": 1.0, "force.y": 2.0, "force.z": 3.0, "torque.x": 0.0, "torque.z": 0.5},
        "publish": ["torque.x=2"],
        "wire": {"force": PRESENT, "torque.x": 2.0},
    }),
    ("geometry_msgs/msg/WrenchStamped", {
        "put": 'frame_id: "ft" wrench { torque { y: -2 } }',
        "ros": {"header.frame_id": "ft", "wrench.torque.y": -2.0, "wrench.force.x": 0.0},
        "publish": ["header.frame_id=ft2", "wrench.force.z=10"],
        "wire": {"frame_id": "ft2", "wrench.torque": PRESENT, "wrench.force.z": 10.0},
    }),
    ("nav_msgs/msg/Odometry", {
        "put": 'time: 12.5 frame_id: "odom" child_frame_id: "base_link" twist { angular { z: 0.5 } }',
        "ros": {"header.frame_id": "odom", "child_frame_id": "base_link", "pose.pose.position.x": 0.0,
                "pose.pose.orientation.w": 0.0, "pose.covariance": Z36, "twist.twist.angular.z": 0.5,
                "twist.twist.linear.x": 0.0, "twist.covariance": Z36},
        "publish": ["header.stamp.sec=3", "header.frame_id=odom", "child_frame_id=base",
                    "pose.pose.position.x=1.5", "pose.covariance=[" + ",".join(["1"] * 36) + "]",
                    "twist.twist.linear.x=0.25"],
        "wire": {"time": 3.0, "frame_id": "odom", "child_frame_id": "base", "pose.position.x": 1.5,
                 "pose.orientation": PRESENT, "pose.orientation.w": 1.0, "twist.linear.x": 0.25,
                 "twist.angular": PRESENT},
    }),
    ("std_msgs/msg/Bool", {
        "put": "value: true", "ros": {"data": True},
        "publish": ["data=true"], "wire": {"value": True},
    }),
    ("std_msgs/msg/Empty", {
        "put": "", "ros": {},
        "publish": [], "wire": {},
    }),
    ("std_msgs/msg/Float32", {
        "put": "value: -0", "ros": {"data": -0.0},
        "publish": ["data=nan"], "wire": {"value": float("nan")},
    }),
    ("std_msgs/msg/Float64", {
        "put": "value: nan", "ros": {"data": float("nan")},
        "publish": ["data=-0.0"], "wire": {"value": -0.0},
    }),
    ("std_msgs/msg/Int32", {
        "put": "value: -1", "ros": {"data": -1},
        "publish": ["data=-2147483648"], "wire": {"value": -2147483648},
    }),
    ("std_msgs/msg/Int64", {
        "put": "value: 9007199254740993", "ros": {"data": 9007199254740993},
        "publish": ["data=-9223372036854775808"], "wire": {"value": -9223372036854775808},
    }),
    ("std_msgs/msg/String", {
        "put": 'value: "hello_bridge"', "ros": {"data": "hello_bridge"},
        "publish": ["data=from_ros"], "wire": {"value": "from_ros"},
    }),
    ("std_msgs/msg/UInt8", {
        # Only the low 8 bits of the wire's 32 reach ROS.
        "put": "value: 300", "ros": {"data": 44},
        "publish": ["data=200"], "wire": {"value": 200},
    }),
    ("std_msgs/msg/UInt32", {
        "put": "value: 4294967295", "ros": {"data": 4294967295},
        "publish": ["data=123456"], "wire": {"value": 123456},
    }),
    ("trajectory_msgs/msg/JointTrajectoryPoint", {
        "put": "positions: [1, 2] velocities: [0.5] effort: [-1] time_from_start: -0.5",
        "ros": {"positions": [1.0, 2.0], "velocities": [0.5], "accelerations": [], "effort": [-1.0],
                "time_from_start.sec": -1, "time_from_start.nanosec": 500000000},
        "publish": ["positions=[1.0]", "time_from_start.sec=1", "time_from_start.nanosec=700000000"],
        "wire": {"positions": [1.0], "time_from_start": 1.7000000000000002},
    }),
]
